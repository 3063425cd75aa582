namespace zorvane_color_placeholder {}
