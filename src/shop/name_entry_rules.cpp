#include "shop/name_entry_rules.h"

#include "shop/shop_texts.h"

namespace koruvan {

NameEntryLines nameEntryLines(int sizeIndex)
{
    using namespace shop_texts;
    const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
    // Each rule overrides the ones before it.
    NameEntryLines lines{text(kSurnameOrGivenName), text(kGivenName), false};
    if (sizeIndex > 2)
        lines = {text(kSurname), text(kGivenName), true};
    if (sizeIndex > 6) {
        lines.firstLabel = text(kSurname);
        lines.secondLine = false;
    }
    if (sizeIndex > 9)
        lines = {text(kSurname), text(kGivenName), true};
    if (sizeIndex > 12) {
        lines.firstLabel = text(kCompanyName);
        lines.secondLine = false;
    }
    return lines;
}

} // namespace koruvan
