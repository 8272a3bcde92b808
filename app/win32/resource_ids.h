#pragma once

// Shared by the resource script and the program.
#define kIconKeys 1
