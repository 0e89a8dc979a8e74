// What ends the program when an exception escapes everything that catches (a fault of
// ours: the window's dispatch and the command line catch every failure). The runtime's
// own handler would write the exception's name, demangled, to a standard error that a
// program with a window does not have; its demangler alone is a twelfth of the program.
// This one ends the program as that one does after writing, with abort().
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

}  // namespace __gnu_cxx
