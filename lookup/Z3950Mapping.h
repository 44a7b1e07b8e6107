#pragma once
#include "LookupRecord.h"

#include <QByteArrayView>
#include <QString>

// Which field layout a server's records follow.
enum class MarcFormat { Unimarc, Marc21 };

// "UNIMARC", "CNMARC" read as UNIMARC; "USMARC", "MARC21" as MARC 21. Anything else: UNIMARC.
MarcFormat MarcFormatOfSyntax(const QString &syntax);

// Takes the editors' values out of one ISO 2709 record whose text is UTF-8. UNIMARC/CNMARC
// records go through the MARC import's field table (MarcExtractor), with the few fields the
// import does not read; MARC 21 records through a table of their own. A record that cannot be
// taken apart gives false.
bool MapBookRecord(QByteArrayView iso2709, MarcFormat format, BookLookupRecord *out);
bool MapMagazineRecord(QByteArrayView iso2709, MarcFormat format, MagazineLookupRecord *out);

// A price text as a number text: "CNY25.00", "￥25.00", "$12.95 (pbk.)" give 25.00 and 12.95;
// a text without a number gives "0".
QString LookupPriceNumber(const QString &price);
