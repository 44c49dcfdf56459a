#pragma once

// Marks what a shared library of the component (a package) exports: the component and the
// classes of its published properties. The rest of the component is hidden there, so that
// no other library binds to the package's copies of what they share.
#define MERIVO_EXPORT __attribute__((visibility("default")))
