#include "finestre_fixture.h"

// "Crea file" stopped before it wrote anything, on every road that builds: its bar ends and the
// status box's last line says why, in the words of the stop.

// Every road that builds (the order file of mode 3 and the department document of the main window,
// the goods-type document of the PDF window, the workbooks of the Excel window) and every stop
// before a file: each chosen line held back until it is corrected, no order chosen, and, where the
// document replaces ORDINE.PDF, a folder in its place, which stays. The window offers the build
// again, never "Invia".
TEST_F(FinestreTest, EveryBuildThatStopsEndsItsBarAndSaysWhy)
{
    const QString pdf = ts.local(QStringLiteral("C:\\tarvek\\ORDINE.PDF"));
    const struct
    {
        const char *nome;
        qint16 modo;
        char finestra; // M main, C PDF only, B Excel
        bool documento;
    } vie[] = {{"file d'ordine", 3, 'M', false},
               {"documento per reparti", 0, 'M', true},
               {"documento per tipo di merce", 0, 'C', true},
               {"cartelle Excel", 0, 'B', false}};
    const struct
    {
        const char *caso;
        std::function<void()> prepara;
        QString perche;
        bool soloDocumento = false;
    } casi[] = {
        {"every chosen line held back",
         [this] { s.dati.exec(QStringLiteral("UPDATE movimenti SET quantita = 2.5")); },
         QStringLiteral(
             "Nessuna riga da inviare: gli ordini scelti restano fermi finché non si correggono le "
             "righe del messaggio (3 righe)")},
        {"no order chosen", [this] { s.dati.exec(QStringLiteral("UPDATE testa SET sel = ''")); },
         QStringLiteral("Nessuna riga da inviare: nessun ordine in stato \"I\" scelto per l'invio")},
        {"a folder where the document goes",
         [&pdf] { ASSERT_TRUE(QDir().mkpath(pdf + QStringLiteral("/dentro"))); },
         QStringLiteral("Il file %1 non è stato scritto: c'è una cartella con quel nome.")
             .arg(QDir::toNativeSeparators(pdf)),
         true},
    };
    for (const auto &via : vie) {
        for (const auto &c : casi) {
            if (c.soloDocumento && !via.documento)
                continue;
            SCOPED_TRACE(std::string(via.nome) + ", " + c.caso);
            ordiniDaCapo();
            QDir(pdf).removeRecursively();
            ts.messages().clear();
            s.modo_invio = via.modo;
            c.prepara();
            std::unique_ptr<FinestraInvio> w = finestraDaLettera(via.finestra);
            figlio<QLineEdit>(*w, "datcow")->setText(QStringLiteral("12/03/2024"));
            premi(*w, "Command1");

            auto *barra = figlio<QProgressBar>(*w, "ProgressBar1");
            EXPECT_EQ(barra->value(), barra->maximum());
            const QStringList stato = statoFinestra(*w).split(u'\n');
            EXPECT_EQ(stato.last(),
                      QStringLiteral("09:15:00: Elaborazione interrotta, nessun file creato. ") + c.perche)
                << statoFinestra(*w).toStdString();
            EXPECT_FALSE(attivo(*w, "Command3"));
            EXPECT_TRUE(attivo(*w, "Command1"));
            if (&via == vie && &c == casi)
                guarda(*w, QStringLiteral("crea_file_fermato"));
            if (c.soloDocumento) {
                EXPECT_EQ(ts.shown(), QStringList{c.perche});
                EXPECT_TRUE(QFileInfo(pdf + QStringLiteral("/dentro")).isDir());
            }
        }
    }
    QDir(pdf).removeRecursively();
}
