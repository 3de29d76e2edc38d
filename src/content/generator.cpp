/*
 * Keeps one process-wide generator table, made on first use; looking up a type never added gives
 * null.
 */
#include "content/generator.h"

namespace content {

GeneratorRegistry& GeneratorRegistry::instance() {
  static GeneratorRegistry* registry = new GeneratorRegistry();
  return *registry;
}

const Generator* GeneratorRegistry::find(const std::string& type) const {
  auto it = generators_.find(type);
  return it == generators_.end() ? nullptr : &it->second;
}

}  // namespace content
