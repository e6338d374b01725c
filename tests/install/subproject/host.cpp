// Prints, per file, what a host of the subproject needs to see: the media
// type code, the number of streams, the picture size and the bytes of an
// embedded cover picture.
#include <iostream>

#include "zanMediaInfo.hpp"

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const zan::MediaInfo info = zan::open(argv[i]);
        const auto cover = info.bytes(ZAN_KeyPicture);
        uint32_t width = 0;
        const auto streams = info.streams();
        if (!streams.empty() && streams[0].is_video()) width = streams[0].info.format.video.width;
        std::cout << argv[i] << ": code " << info.code() << ", streams " << streams.size() << ", width " << width
                  << ", cover " << (cover ? cover->size() : 0) << " bytes\n";
        if (!info) status = 1;
    }
    return status;
}
