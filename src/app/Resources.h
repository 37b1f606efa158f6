#pragma once

namespace vud {

// Registers the application's resources (the icon). They live in a static library, where the
// linker would otherwise drop them; safe to call more than once.
void InitResources();

}  // namespace vud
