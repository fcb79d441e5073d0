// Keeps the library non-empty; sources are added by nc.cmake and machine.cmake.
