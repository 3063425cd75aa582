pragma Singleton
import QtQuick

// Icons by meaning. The Material Icons fonts use the same code point for the filled and the
// outlined glyph of an icon; Icon picks the font.
QtObject {
    readonly property var codes: ({
        "home": 0xe88a, "search": 0xe8b6, "category": 0xe574, "video_library": 0xe04a,
        "person": 0xe7fd, "settings": 0xe8b8, "favorite": 0xe87d, "favorite_border": 0xe87e,
        "download": 0xf090, "download_done": 0xf091, "play_arrow": 0xe037, "refresh": 0xe5d5,
        "logout": 0xe9ba, "language": 0xe894, "close": 0xe5cd, "arrow_back": 0xe5c4,
        "arrow_forward": 0xe5c8, "check": 0xe5ca, "error": 0xe000, "info": 0xe88e,
        "system_update": 0xe62a, "install_desktop": 0xeb71, "open_in_new": 0xe89e,
        "history": 0xe889, "account_circle": 0xe853, "folder": 0xe2c7, "content_copy": 0xe14d,
        "delete": 0xe872, "star": 0xe838, "visibility": 0xe8f4, "visibility_off": 0xe8f5,
        "mail": 0xe158, "lock": 0xe897, "subtitles": 0xe048, "movie": 0xe02c, "web": 0xe051,
        "palette": 0xe40a, "dark_mode": 0xe51c, "light_mode": 0xe518, "brightness_auto": 0xe1ab,
        "restore": 0xe8b3, "help": 0xe887, "policy": 0xea17, "volunteer_activism": 0xea70,
        "chevron_left": 0xe5cb, "chevron_right": 0xe5cc, "expand_more": 0xe5cf, "pause": 0xe034,
        "fullscreen": 0xe5d0, "fullscreen_exit": 0xe5d1, "volume_up": 0xe050, "volume_off": 0xe04f,
        "replay": 0xe042, "new_releases": 0xe031, "update": 0xe923, "filter_list": 0xe152,
        "clear": 0xe14c, "wifi_off": 0xe648, "image": 0xe3f4, "broken_image": 0xe3ad,
        "login": 0xea77, "person_add": 0xe7fe, "send": 0xe163, "save": 0xe161,
        "remove_circle": 0xe15c, "error_outline": 0xe001, "link_off": 0xe16f, "expand_less": 0xe5ce,
        "play_circle": 0xe1c4,
        "insert_drive_file": 0xe24d, "cancel": 0xe5c9,
        "delete_forever": 0xe92b, "delete_outline": 0xe92e,
        "arrow_forward_ios": 0xe5e1,
        "audiotrack": 0xe3a1, "closed_caption": 0xe01c,
        "code": 0xe86f, "gavel": 0xe90e, "privacy_tip": 0xf0dc, "cleaning_services": 0xf0ff,
        "data_saver_on": 0xeff3, "telegram": 0xea6b, "help_outline": 0xe8fd, "colorize": 0xe3b8,
        "memory": 0xe322, "check_circle": 0xe86c, "skip_next": 0xe044, "skip_previous": 0xe045
    })

    function glyph(name) {
        const code = codes[name]
        return code === undefined ? "" : String.fromCodePoint(code)
    }
}
