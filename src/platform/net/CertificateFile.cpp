/*
 * Reads a whole file and returns its text unchanged, once Qt has found at least one PEM
 * certificate in it; otherwise it throws.
 */
#include "platform/net/CertificateFile.h"

#include <QFile>
#include <QSslCertificate>

#include <stdexcept>

namespace platform::net {

std::string readCertificateFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the certificate authority file " + path + ": "
                                 + file.errorString().toStdString());
    const QByteArray pem = file.readAll();
    // The parsed list serves only this test and is then dropped.
    if (QSslCertificate::fromData(pem, QSsl::Pem).isEmpty())
        throw std::runtime_error("The certificate authority file " + path + " holds no PEM certificate");
    return pem.toStdString();
}

} // namespace platform::net
