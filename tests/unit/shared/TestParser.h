// A minimal parser for tests of the object model: it reads nothing, tells
// when it is destroyed, and opens the protected parts of MediaParser.
#pragma once

#include "core/MediaParser.h"

namespace zantest {

class TestParser final : public zan::MediaParser {
public:
    explicit TestParser(bool* destroyed = nullptr, zan::SourceHandle* source = nullptr)
        : MediaParser(source), destroyed_(destroyed) {
        SetBool(zan::KeySeekable, 1);
        SetU32(zan::KeyMediaType, 0);
    }
    ~TestParser() override {
        if (destroyed_ != nullptr) *destroyed_ = true;
    }

    using MediaParser::AddStream;
    using MediaParser::attributes;
    using MediaParser::ReadImageSwitch;
    using MediaParser::ReadStereoSwitch;
    using MediaParser::SetString;
    using MediaParser::SetU32;

    uint32_t loadResult = ZAN_OK;
    int loads = 0;

protected:
    uint32_t LoadFile() override {
        ++loads;
        return loadResult;
    }

private:
    bool* destroyed_;
};

}  // namespace zantest
