// A meta that the parser meets further on than the prescan looked, while the page's
// encoding is tentative: as in a browser, the first such meta that names an encoding
// settles it, and when that is another encoding than the one the page is being read
// in, the page is read again in it.
#pragma once

#include <optional>
#include <string_view>

#include "attributes.h"
#include "encoding.h"
#include "tag.h"

class LateDeclaration {
public:
    explicit LateDeclaration(const PageEncoding& readIn) : readIn_(readIn), settled_(!readIn.tentative) {}

    // Reads the tag when it is a meta that can still name the page's encoding.
    void Tag(StartTag& tag) {
        if (settled_ || tag.Name() != TagName::Meta) return;
        const std::optional<PageEncoding> named = EncodingOfMeta(ReadMeta(tag));
        if (!named) return;
        settled_ = true;
        if (!SameEncoding(*named, readIn_)) other_ = named;
    }
    // The encoding, other than the one the page is read in, that a meta named; the
    // reading of the page in its first encoding stops there.
    const std::optional<PageEncoding>& Other() const { return other_; }

private:
    static constexpr int kRowSize = 256;

    MetaValues ReadMeta(StartTag& tag) {
        MetaValues values;
        for (int k = tag.NameLength(); k > 0; --k) tag.In().Advance();
        if (tag.RunsToPageEnd()) return values;
        TagBytes bytes(tag.In(), tag.Lead());
        // The first attribute of each name counts, as the tokenizer keeps it.
        auto slotOf = [&](const Attribute& a) -> std::optional<std::string_view>* {
            if (a.Is("charset")) return &values.charset;
            if (a.Is("http-equiv")) return &values.httpEquiv;
            if (a.Is("content")) return &values.content;
            return nullptr;
        };
        ReadAttributes(
            bytes, kRowSize,
            [&](const Attribute& a) -> char* {
                std::optional<std::string_view>* slot = slotOf(a);
                if (slot == nullptr || slot->has_value()) return nullptr;
                return slot == &values.charset ? charset_ : slot == &values.httpEquiv ? httpEquiv_ : content_;
            },
            [&](const Attribute& a) { *slotOf(a) = std::string_view(a.value, static_cast<std::size_t>(a.valueLength)); });
        return values;
    }

    const PageEncoding& readIn_;
    bool settled_;
    std::optional<PageEncoding> other_;
    char charset_[kRowSize] = "", httpEquiv_[kRowSize] = "", content_[kRowSize] = "";
};
