#pragma once

#include <string>

#include "panel/panel_settings.h"

namespace kestavo {

// What every build's --help says of the panel itself: its keys and its
// emergency exit, with the chord that the settings give.
std::string panelKeysHelp(const PanelSettings& settings = {});

}  // namespace kestavo
