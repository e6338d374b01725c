/*
 * Hands out the command's arguments as entries, one per call. InputSource::Next first drains a
 * folder walk that is in progress, then takes the next argument and sorts it into standard input,
 * URL, folder or plain file. A problem with an argument or a walked item travels in the entry's
 * error text, so a false return means only that the arguments are used up.
 */
#include "InputSource.h"

#include <system_error>

#include "Os.h"
#include "RemoteInput.h"

namespace zmi {
namespace fs = std::filesystem;

// Keeps a reference to the arguments, not a copy: the vector must outlive this object and stay
// unchanged while entries are taken.
InputSource::InputSource(const std::vector<std::string>& arguments, bool recursive, bool followLinks)
    : arguments_(arguments), recursive_(recursive), followLinks_(followLinks) {}

InputSource::~InputSource() = default;

// Empty for FolderLinkSkipped and None, so the entry for a folder link that was not followed
// carries a note but no error text.
std::string WalkNoteText(WalkNote note, const std::string& detail) {
    switch (note) {
        case WalkNote::UnreadableFolder: return "cannot read folder: " + detail;
        case WalkNote::DanglingLink: return "dangling link (its target does not exist), passed over";
        case WalkNote::SpecialFile: return "special file (" + detail + "), passed over";
        case WalkNote::LinkLoop: return "link loop (" + detail + "), not followed";
        case WalkNote::FolderLinkSkipped:
        case WalkNote::None: break;
    }
    return {};
}

bool InputSource::Next(InputFile* out) {
    for (;;) {
        if (walk_) {
            WalkItem item;
            if (walk_->Next(&item)) {
                *out = InputFile{};
                // The display text is made before the path is moved out of item.
                out->display = DisplayPath(item.path);
                out->path = std::move(item.path);
                out->fromWalk = true;
                out->note = item.note;
                out->error = WalkNoteText(item.note, item.above.empty() ? item.detail
                                                                         : "leads back to " + DisplayPath(item.above));
                return true;
            }
            // The walk is finished, so the same call goes on with the next argument; a walk that
            // yields nothing adds no entry.
            walk_.reset();
        }
        if (next_ >= arguments_.size()) return false;
        const std::string& argument = arguments_[next_++];
        if (argument == "-") {
            *out = InputFile{};
            out->kind = InputFile::Kind::StandardInput;
            out->display = "-";
            out->name = standardInputName_;
            // With "-" given twice, the first entry is readable and the second carries this error.
            if (standardInputTaken_) out->error = "standard input can be read only once";
            standardInputTaken_ = true;
            return true;
        }
        if (LooksLikeUrl(argument)) {
            *out = InputFile{};
            out->kind = InputFile::Kind::Url;
            out->url = argument;
            out->display = UrlForDisplay(argument);
            if (!IsHttpUrl(argument)) out->error = "only http:// and https:// URLs are read";
            return true;
        }
        fs::path path = PathFromArgument(argument);
        std::error_code ec;
        // The error_code form does not throw: a path that cannot be examined counts as no folder
        // and goes on as a file entry.
        if (fs::is_directory(path, ec)) {
            if (recursive_) {
                walk_ = std::make_unique<FolderWalk>(std::move(path), followLinks_);
                continue;
            }
            *out = InputFile{};
            out->display = DisplayPath(path);
            out->path = std::move(path);
            out->error = "is a folder (use -r to inspect the files in it)";
            return true;
        }
        // Missing and unreadable files go to the library all the same; the
        // reason is looked up only when it does not recognise them.
        *out = InputFile{};
        out->display = DisplayPath(path);
        out->path = std::move(path);
        return true;
    }
}

}  // namespace zmi
