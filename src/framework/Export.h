#pragma once

// Marks what Merivo's libraries export: the classes and functions that hosts and the
// component packages use. Everything else is compiled hidden, so that a shared library
// binds to its own code and shows the outside only its interface.
#define MERIVO_EXPORT __attribute__((visibility("default")))
