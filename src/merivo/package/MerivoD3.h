#pragma once

namespace merivo {

// Registers TMerivo on the component palette page "Mrv". The design environment calls
// it once it has loaded the package.
void Register();

}  // namespace merivo
