/*
 * Holds a version text and a platform value in a private object and signals a change of either.
 * The setters compare first, so an equal value emits nothing; assignment runs through them, while
 * the copy constructor duplicates the private object and emits nothing.
 */
#include "shell/clientconfig.h"

class ClientConfigPrivate {
public:
    QString version;
    ClientConfig::ClientPaltform paltform = ClientConfig::WINDOWS;
};

ClientConfig::ClientConfig(QObject* parent) : QObject(parent), d(new ClientConfigPrivate) {}

ClientConfig::ClientConfig(const ClientConfig& other) : QObject(nullptr), d(new ClientConfigPrivate(*other.d)) {}

ClientConfig& ClientConfig::operator=(const ClientConfig& other) {
    if (this == &other) return *this;
    // The version goes first, so a slot on versionChanged still reads the old platform.
    setVersion(other.version());
    setPaltform(other.paltform());
    return *this;
}

ClientConfig::~ClientConfig() = default;

QString ClientConfig::version() const { return d->version; }

void ClientConfig::setVersion(const QString& version) {
    if (d->version == version) return;
    d->version = version;
    emit versionChanged(version);
}

ClientConfig::ClientPaltform ClientConfig::paltform() const { return d->paltform; }

void ClientConfig::setPaltform(ClientPaltform paltform) {
    if (d->paltform == paltform) return;
    d->paltform = paltform;
    emit paltformChanged(paltform);
}
