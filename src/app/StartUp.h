#pragma once

#include <QString>

class QQmlApplicationEngine;

// What start-up does before the first frame, in order; main.cpp only parses the command line.
namespace StartUp {
// Names, right-to-left direction, Persian locale, the controls style and the fonts: what every
// window of the program (and every tool that draws its screens) needs before loading views.
void configureApplication();
// Registers the fonts, reporting each file that fails; the families are "yekan" and "saman".
void registerFonts();
// Whether the video library can be loaded: creates and destroys an mpv handle.
bool videoLibraryAvailable(QString *error);
}
