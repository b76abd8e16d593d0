# One list of warnings for the project's own targets; -Werror comes from
# CMAKE_COMPILE_WARNING_AS_ERROR in the presets, not from here.
add_library(catorder_warnings INTERFACE)
target_compile_options(catorder_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Wformat=2)
