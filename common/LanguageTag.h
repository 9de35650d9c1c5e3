#pragma once

// Whether a text is a well-formed language tag (BCP 47): a language of two to eight
// letters with up to three extended languages, then an optional script (four letters),
// region (two letters or three digits), variants, extensions and a private use part, or a
// private use tag ("x-..."), or one of the grandfathered tags. Letter case does not
// matter. Only the form is checked, not whether the registry lists the subtags.

#include <string_view>

namespace leaf {

bool IsLanguageTag(std::string_view tag);

}  // namespace leaf
