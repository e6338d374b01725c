// PLACEHOLDER: a no-op binding, replaced by the real one on merge.
#include "platform/ID3TagComponent.h"

namespace zan {

ID3TagComponent::ID3TagComponent() = default;
ID3TagComponent::~ID3TagComponent() = default;

void ID3TagComponent::CopyTagsInto(const char16_t*, AttributeStore&) {}

}  // namespace zan
