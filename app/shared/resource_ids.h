// Numbers of the program's resources, shared by resources.rc and the code.
#pragma once

#define IDI_PROGRAM 1
#define IDB_LOAD_GLYPH 101
#define IDB_SAVE_GLYPH 102
#define IDB_CLOSE_GLYPH 103
