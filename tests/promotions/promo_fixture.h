#pragma once

#include "platform/files/textfile.h"
#include "promotions/offerte.h"
#include "support/core_testsession.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QSqlRecord>

// A session with a fresh main database in ROOT/tarvek/, today 5 March 2024, and writers of
// offers records and files.
class PromoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ts.creaDatabase());
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        auto processes = std::make_unique<RecordingViewer>();
        aperti = processes.get();
        s.setProcessService(std::move(processes));
    }

    // A record of promotion (anno, numero) for an article; the other fields as a flyer has them.
    static promozioni::RigaOfferta offerta(qint32 anno, qint32 numero, qint32 codice, qint64 ean,
                                           qint64 costo = 1000, qint64 pubblico = 1650)
    {
        promozioni::RigaOfferta r;
        r.anno = anno;
        r.numero = numero;
        r.dataPromozione = QStringLiteral("15/03/23");
        r.codice = QString::number(codice).rightJustified(9, u'0');
        r.ean = ean;
        r.descrizione = QStringLiteral("ARTICOLO %1").arg(codice);
        r.imballo = 12;
        r.unita = QStringLiteral("CT");
        r.iva = QStringLiteral("10");
        r.costo = costo;
        r.inizio = QStringLiteral("20/03/23");
        r.fine = QStringLiteral("02/04/23");
        r.tipo = QStringLiteral("L");
        r.pubblico = pubblico;
        r.nome = QStringLiteral("VOLANTINO %1").arg(numero);
        r.stato = QStringLiteral("NORMALE");
        r.descrizioneLunga = QStringLiteral("DESCRIZIONE LUNGA %1").arg(codice);
        r.inizioSellIn = QStringLiteral("  15/03/23");
        r.fineSellIn = QStringLiteral("  31/03/23");
        r.desgru = QStringLiteral("ALIMENTARI");
        r.gruppo = QStringLiteral("0012");
        r.mostra = QStringLiteral("S");
        return r;
    }

    QString fileOfferte() const { return ts.local(QStringLiteral("C:\\tarvek\\voriradura.txt")); }
    QString fileAdesioni() const { return ts.local(QStringLiteral("C:\\tarvek\\darurazavev.txt")); }

    void scriviOfferte(const std::vector<promozioni::RigaOfferta> &righe, const QStringList &extra = {})
    {
        QStringList lines;
        for (const auto &r : righe)
            lines << promozioni::scriviOfferta(r);
        lines << extra;
        ts.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"),
                      textfile::toCp1252(lines.join("\r\n") + "\r\n"));
    }
    void scriviAdesioni(const QStringList &lines)
    {
        ts.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"),
                      lines.isEmpty() ? QByteArray() : textfile::toCp1252(lines.join("\r\n") + "\r\n"));
    }

    int conta(const QString &sql, const QVariantList &params = {})
    {
        return s.dati.scalar(sql, params).toInt();
    }

    RecordingViewer *aperti = nullptr;
    CoreTestSession ts;
    Session &s = ts.session();
};
