#pragma once
// The line labels of the name entry window for a seal size: which lines a name of that size
// has and what they are called.

#include <QString>

namespace koruvan {

struct NameEntryLines
{
    QString firstLabel;      // Label1
    QString secondLabel;     // Label2
    bool secondLine = false; // Edit2 and Label2 shown; when off, Edit2 is emptied and hidden
};

// Round 10-12 mm: one line "姓または名"; round 13.5-18 mm: "姓" and "名"; square 9-12 mm: one
// line "姓"; square 13.5-18 mm: "姓" and "名"; square 21 and 24 mm: one line "会社名".
NameEntryLines nameEntryLines(int sizeIndex);

} // namespace koruvan
