// The main menu of the MENU button: the bank, the current program, the current chain and the
// edited page (preset files, copy, cut, paste, insert, delete, initialise, shuffle), a
// submenu of diagnostic boxes, the manuals and two web pages. Built afresh for every press
// and kept until its answer has run.
#pragma once

class IControl;

// Opens the menu with its top left corner at the bottom left corner of the button's draw
// rectangle and returns; the chosen item runs at a later tick, on the program, chain and
// page current when the menu opened, after its loss question when it has one: a request of
// the plug-in (which takes the plug-in's lock for its change), a message box or an address
// opened. UI thread, without the lock.
void MainMenu_Popup(IControl* button);

// The web pages the menu opens, on the vendor's site.
extern const char kManualUrlDe[];
extern const char kManualUrlRu[];
extern const char kDonationUrl[];
extern const char kDeveloperUrl[];
