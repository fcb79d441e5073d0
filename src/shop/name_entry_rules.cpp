/*
 * Chooses the labels and the number of name lines for a seal size index by a ladder of tests.
 */
#include "shop/name_entry_rules.h"

#include "shop/shop_texts.h"
#include "canvas/utf8.h"

namespace koruvan {

NameEntryLines nameEntryLines(int sizeIndex)
{
    using namespace shop_texts;
    // Each rule overrides the ones before it.
    NameEntryLines lines{utf8(kSurnameOrGivenName), utf8(kGivenName), false};
    if (sizeIndex > 2)
        lines = {utf8(kSurname), utf8(kGivenName), true};
    // Index 8 passes the tests for 2 and 6 only, so it ends with the surname label and one line.
    if (sizeIndex > 6) {
        lines.firstLabel = utf8(kSurname);
        lines.secondLine = false;
    }
    if (sizeIndex > 9)
        lines = {utf8(kSurname), utf8(kGivenName), true};
    if (sizeIndex > 12) {
        lines.firstLabel = utf8(kCompanyName);
        lines.secondLine = false;
    }
    return lines;
}

} // namespace koruvan
