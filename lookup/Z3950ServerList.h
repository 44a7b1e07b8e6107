#pragma once
#include "Z3950Lookup.h"

class TIniIo;

// The servers of set.ini's [Z3950] section: COUNT, TIMEOUT, and per server n (from 1) NAMEn,
// HOSTn, PORTn, DATABASEn, SYNTAXn, CHARSETn, PROTOCOLn ("Z39.50" or "SRU"). Without the
// section (a set.ini of an older installation) the default list is used.
class Z3950ServerList {
public:
    static constexpr int kDefaultTimeout = 15;   // seconds for connecting and for each answer

    static QList<Z3950Server> defaults();
    // The list of the file; the defaults when the file or the section is missing.
    static QList<Z3950Server> load(const TIniIo &ini);
    static int timeout(const TIniIo &ini);
    // Writes the whole list (keys of removed servers beyond COUNT are emptied) and the time-out.
    // Throws IniError when the file is missing.
    static void save(TIniIo &ini, const QList<Z3950Server> &servers, int timeoutSeconds);

    static QString protocolText(Z3950Server::Protocol p);
    static Z3950Server::Protocol protocolOf(const QString &text);
};
