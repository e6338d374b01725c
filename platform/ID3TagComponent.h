// Binding of the ID3v2 tag component (PuxID3Parser), loaded at run time:
// hands the file to the component and copies its eight text fields and its
// attached picture into a parser's attributes.
//
// PLACEHOLDER: this version does nothing. It stands in until the real
// binding is merged, which replaces this header and ID3TagComponent.cpp.
#pragma once

#include "core/AttributeStore.h"

namespace zan {

class ID3TagComponent {
public:
    ID3TagComponent();
    ~ID3TagComponent();
    ID3TagComponent(const ID3TagComponent&) = delete;
    ID3TagComponent& operator=(const ID3TagComponent&) = delete;

    // Loads the component on first use and copies what it reads from path
    // into attributes. A missing component, or one that cannot read the
    // file, changes nothing.
    void CopyTagsInto(const char16_t* path, AttributeStore& attributes);
};

}  // namespace zan
