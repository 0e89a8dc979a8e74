// The anchor of the tests' precompiled header (GoogleTest, and <windows.h> in the
// Windows tree); every test program and helper reuses it.
