#pragma once

namespace content {
// Every component type and content generator, so any content file can be loaded.
void registerAll();
}  // namespace content
