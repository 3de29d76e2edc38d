#include "platform/render/blob_shadow.h"

namespace platform {

void BlobShadow::reflect(TypeBuilder<BlobShadow>& t) {
  t.field("size", &BlobShadow::size).field("opacity", &BlobShadow::opacity);
}

}  // namespace platform
