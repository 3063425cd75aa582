#pragma once

// Screen readers on Linux (Orca, through the AT-SPI bus) learn whether a control can be used from
// its accessible state alone. Qt 6.4 never marks a Qt Quick item as disabled, so a disabled button
// is announced as usable. This puts in force, once per process, accessible interfaces for our
// Qt Quick items that keep everything Qt's own give and add the disabled state, with a notice to
// the screen reader whenever an item becomes usable or unusable.
namespace ItemAccessibility {
void install();
}
