#include "shop-server/src/shop_catalogue.h"

#include <QFile>
#include <QStringList>

namespace shop_server {

std::optional<int> Material::price(const QString &sizeCode) const
{
    for (const auto &[size, yen] : prices)
        if (size == sizeCode)
            return yen;
    return std::nullopt;
}

std::optional<Catalogue> Catalogue::fromText(const QString &text, QString *error)
{
    Catalogue catalogue;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splits the untrimmed line: trimming would eat a trailing TAB, and a material with an
        // empty description would then have three fields instead of four.
        const QStringList fields = lines[n].split(QLatin1Char('\t'));
        const auto fail = [&](const char *what) -> std::optional<Catalogue> {
            if (error)
                *error = QStringLiteral("catalogue line %1: %2").arg(n + 1).arg(QLatin1String(what));
            return std::nullopt;
        };
        if (fields.size() != 4)
            return fail("four fields separated by TAB expected");
        Material material{fields[0].trimmed(), fields[1].trimmed(), fields[3].trimmed(), {}};
        if (material.code.isEmpty() || material.name.isEmpty())
            return fail("code and name must not be empty");
        for (const QString &item : fields[2].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList pair = item.split(QLatin1Char('='));
            bool number = false;
            // "12=3000" gives size "12" and 3000 yen; "12", "12=" and "12=0" are all refused.
            const int yen = pair.size() == 2 ? pair[1].toInt(&number) : 0;
            if (!number || yen <= 0 || pair[0].isEmpty())
                return fail("size=price expected");
            material.prices.append({pair[0], yen});
        }
        catalogue.materials_.append(material);
    }
    return catalogue;
}

const Catalogue &Catalogue::builtIn()
{
    static const Catalogue catalogue = [] {
        QFile file(QStringLiteral(":/shop-server/catalogue.tsv"));
        file.open(QIODevice::ReadOnly);
        QString error;
        const auto read = fromText(QString::fromUtf8(file.readAll()), &error);
        return read.value_or(Catalogue());
    }();
    return catalogue;
}

// The pointer leads into this catalogue's own list, so it must not outlive the catalogue.
const Material *Catalogue::material(const QString &code) const
{
    for (const Material &m : materials_)
        if (m.code == code)
            return &m;
    return nullptr;
}

QString catalogueSizeCode(const QString &formSizeCode)
{
    // "ka15" loses its first two characters and becomes "角15"; "12" passes unchanged.
    if (formSizeCode.startsWith(QLatin1String("ka")))
        return QStringLiteral("角") + formSizeCode.mid(2);
    return formSizeCode;
}

} // namespace shop_server
