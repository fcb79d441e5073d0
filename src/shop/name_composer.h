#pragma once
// Composing a name seal (the editor's Button1Click without its panels): the lettering picture
// is fetched from the shop into "koruvan.gif" in the home directory, drawn one to one on the
// black canvas, framed for the chosen size, and read into the stroke plane.
//
// The old "koruvan.gif" is deleted before the fetch, so a failed fetch can never bring back
// the lettering of an earlier name. When the shop cannot be reached or sends something that
// is not a GIF of the seal's image size (or is larger than the planes), the built-in lettering
// engine lays out the same name instead and the outcome says so.

#include "shop/lettering_request.h"
#include "canvas/seal_layout.h"
#include "canvas/seal_planes.h"
#include "shop/web_access.h"

#include <QImage>
#include <QString>

namespace koruvan {

inline constexpr char kLetteringPictureName[] = "koruvan.gif";

// The sample name the program starts with when there is no saved design.
NameSealInputs sampleNameSeal();

struct CompositionOutcome
{
    enum class Lettering {
        FromShop, // the shop's picture
        BuiltIn,  // the shop failed; the built-in engine drew the name
        Offline,  // the built-in engine drew the name without asking the shop
        None,     // neither worked: frame only
    };
    Lettering lettering = Lettering::FromShop;
    QString url;                  // the address fetched
    QString problem;              // why the shop's picture was not used (for stderr / a log); empty if it was
    bool problemIsAnswer = false; // the shop answered, but with an unusable picture
    // Why the fetch failed, when it did: the kind, the status of a refused answer, and the
    // file and the system's reason when the picture could not be kept.
    FetchResult::Failure fetchFailure = FetchResult::Failure::None;
    int fetchStatus = 0;
    QString unwrittenFile;
    QString writeReason;

    // The sentence for the user when the shop's picture was not used; empty otherwise.
    QString notice() const;
};

// The most characters a seal's lettering takes: three lines of four.
inline constexpr int kMostNameCharacters = 12;

// Why a name cannot become lettering, for a message; empty when it can. A name with no
// character at all (blanks only), with more characters than the layout takes, or with a
// character that no installed font has (emoji, scripts no seal font has; the message names
// them) is refused, so nothing is composed.
QString nameCannotBeLettered(const NameSealInputs &inputs);
// Why the lettering of a name is not legible at the chosen size: the first character whose
// counters close up in the impression, and the smallest larger size of the same shape at
// which none does ("邊 は 12mm では線がつぶれます（13.5mm 以上で読めます）"); empty when legible.
QString nameClosesUp(const NameSealInputs &inputs);

// Where the composer keeps the fetched picture: "koruvan.gif" in the home folder (`home`, with
// a trailing separator).
QString letteringPicturePath(const QString &home);

// The picture the shop sent, if it is usable for this size: a readable GIF of exactly the
// seal's image size (never larger than the planes). Otherwise a null image and the reason.
QImage readLetteringPicture(const QString &path, int sizeIndex, QString *problem);

// The built-in engine's picture of the name for this size; null with a reason on failure.
QImage builtInLettering(const NameSealInputs &inputs, QString *problem);

// Runs the whole composition on the canvas: the new design replaces the old one, the scratch
// bitmap is cleared at the new size. The fetched picture is kept in the home folder `home`.
CompositionOutcome composeNameSeal(SealCanvas &canvas, const NameSealInputs &inputs, const QString &home,
                                   SelectionDisplay display = SelectionDisplay::None);

// The built-in engine's lettering without asking the shop (the first start, a cancelled fetch).
CompositionOutcome composeBuiltInNameSeal(SealCanvas &canvas, const NameSealInputs &inputs,
                                          SelectionDisplay display = SelectionDisplay::None);

// The lettering of a composition and how it came about, before it is placed on a seal
// (placeLettering; a null picture leaves the frame only).
struct ComposedLettering
{
    QImage picture;
    CompositionOutcome outcome;
};
// The shop's answer already fetched, kept as "koruvan.gif" in the home folder `home`; the
// built-in engine stands in when it is not usable.
ComposedLettering fetchedLettering(const NameSealInputs &inputs, const FetchResult &fetched, const QString &home);
// The built-in engine's lettering without asking the shop.
ComposedLettering offlineLettering(const NameSealInputs &inputs);

} // namespace koruvan
