#pragma once

// The skin files are RCDATA resources numbered from here, in the order of
// kestavo::skin::SkinFile. Shared by the resource script and the program.
#define kSkinFirstResource 101
