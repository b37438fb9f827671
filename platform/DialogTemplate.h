// SPDX-License-Identifier: MIT
// A dialog's layout as data: caption, size, font and controls in tab order, in dialog units. The window
// system builds the real window from it.
#pragma once

#include <string_view>
#include <vector>

namespace Platform {

enum class ControlKind { Edit, Static, Icon, PushButton, DefPushButton, ListBox };

struct ControlTemplate {
    int id; // -1 for a control the program never addresses
    ControlKind kind;
    std::string_view text; // the text; for an Icon control, empty and `iconResource` names the picture
    int x, y, width, height;
    int iconResource = 0;
    bool noPrefix = false; // '&' is shown as it is, not as an access key
    int labelFor = 0;      // a static text: the id of the control it names for screen readers; 0 for none
};

struct DialogTemplate {
    int id;
    std::string_view caption;
    int width, height;
    std::string_view fontName;
    int fontPointSize;
    bool visible;       // shown as soon as it is created
    bool minimizeBox;   // has a minimise box
    bool taskbarButton; // a window of its own in the task bar
    std::vector<ControlTemplate> controls;
};

} // namespace Platform
