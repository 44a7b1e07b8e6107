#include "Z3950Lookup.h"

Z3950Lookup::Z3950Lookup(QObject *parent) : QObject(parent) {}

Z3950Lookup::~Z3950Lookup() = default;

void Z3950Lookup::setServers(const QList<Z3950Server> &servers) { servers_ = servers; }

void Z3950Lookup::startBooks(By, const QString &) { emit failed(tr("Z39.50/SRU 检索尚未配置服务器。")); }

void Z3950Lookup::startMagazines(By, const QString &) { emit failed(tr("Z39.50/SRU 检索尚未配置服务器。")); }

void Z3950Lookup::cancel() {}
