// The real files of tests/media, for tests that run over all of them, and
// the seeded damage the sweep tests apply to them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace zantest {

// Every media file under tests/media (the README, the oracle and the tool
// scripts left out), in path order.
inline std::vector<std::filesystem::path> MediaFiles(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const auto& p = entry.path();
        const std::string ext = p.extension().string();
        if (ext == ".md" || ext == ".py" || ext == ".sh" || ext == ".txt" || ext == ".json") continue;
        files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The first `limit` bytes of a file (all of it by default).
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p, size_t limit = SIZE_MAX) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        in.read(buffer, static_cast<std::streamsize>(std::min<size_t>(sizeof buffer, limit - bytes.size())));
        if (in.gcount() <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    return bytes;
}

// The damaged versions of one file the sweeps run: cut at many points
// (densely in the first KiB, where the headers are), and copies with a
// few bytes changed at seeded random places (more of them near the start).
inline std::vector<std::vector<uint8_t>> DamagedVersions(const std::vector<uint8_t>& whole, uint32_t seed,
                                                         size_t cuts = 24, size_t corruptions = 24) {
    std::vector<std::vector<uint8_t>> out;
    const size_t size = whole.size();
    std::vector<size_t> points = {0, 1, 4, 8, 12, 16, 32, 64, 128, 256, 512, 1024};
    std::mt19937 random(seed);
    while (points.size() < cuts && size > 0) points.push_back(random() % size);
    for (size_t cut : points) {
        if (cut < size) out.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    for (size_t i = 0; i < corruptions && size > 0; ++i) {
        std::vector<uint8_t> copy = whole;
        const size_t span = i % 2 == 0 ? std::min<size_t>(size, 4096) : size;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int c = 0; c < changes; ++c) {
            const size_t at = random() % span;
            switch (random() % 4) {
                case 0: copy[at] = 0xFF; break;
                case 1: copy[at] = 0x00; break;
                case 2: copy[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                default: copy[at] = static_cast<uint8_t>(random()); break;
            }
        }
        out.push_back(std::move(copy));
    }
    return out;
}

}  // namespace zantest
