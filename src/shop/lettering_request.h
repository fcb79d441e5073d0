#pragma once
// The request for a lettering picture: the typeface and direction lists with the codes the
// shop understands, and the address the composer fetches.

#include <QString>
#include <QStringList>

namespace koruvan {

inline constexpr int kTypefaceCount = 6;
inline constexpr int kDirectionCount = 3;

// "篆書" "印相" "古印" "隷書" "楷書" "行書" and their codes "t" "i" "ko" "r" "ka" "g".
QStringList typefaceItems();
QString typefaceCode(int index); // "" for -1 or out of range
// The editor's direction list "縦" "右から左" "左から右"; the name entry window shows
// "上から下" for the first. Codes "tate" "migi" "hidari".
QStringList directionItems();
QStringList nameEntryDirectionItems();
QString directionCode(int index);

// Index of a typeface or direction given as its item or its code; -1 if it is neither.
int typefaceIndexOf(const QString &itemOrCode);
int directionIndexOf(const QString &itemOrCode);

struct NameSealInputs
{
    QString surname;   // Edit2 of the editor
    QString givenName; // Edit3
    int typeface = 0;  // ComboBox3
    int direction = 0; // ComboBox13
    int sizeIndex = 0; // ComboBox2, the seal size list
};

// I_SIZE2: the size list item times 20, in the program's shortest number form ("270").
QString sizePixelsText(int sizeIndex);

// "http://" host "/syotaiimage2.php?sei=" (or "/syotaiimagekaku2.php?sei=" for a square seal)
// surname "&mei=" given "&muki=" direction "&syotai=" typeface "&size=" I_SIZE2.
QString letteringUrl(const NameSealInputs &request);

} // namespace koruvan
