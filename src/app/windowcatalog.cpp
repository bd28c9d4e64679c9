#include "app/windowcatalog.h"

#include "catalogue/catalog_art06b.h"
#include "catalogue/catalog_cattools.h"
#include "catalogue/importcatalogo.h"
#include "shop/catalog_shop.h"

#include "core/back01.h"
#include "core/main_window.h"
#include "core/session.h"
#include "core/windownames.h"
#include "database/offers.h"
#include "download/catalog_download.h"
#include "orders/archive/catalog_archive.h"
#include "orders/catalog.h"
#include "orders/lists/catalog_lists.h"
#include "orders/orderstore.h"
#include "promotions/catalog_promotions.h"
#include "sending/windows/catalog_sending.h"
#include "spreadsheets/catalog_spreadsheets.h"
#include "terminals/engine/catalog.h"
#include "terminals/engine/dispatcher.h"
// Price-list and inventory printing, price changes and supplier invoices.
#include "invoices/catalog_invoices.h"
#include "printing/catalog_printing.h"
#include "terminals/exchange/catalog_exchange.h"
#include "terminals/telxon/catalog_telxon.h"

namespace app {

namespace {

const QString offerteTolte =
    QStringLiteral("L'ultimo aggiornamento del listino si è fermato prima di importare le offerte: il "
                   "listino le ha tolte e non ci sono. Aprire \"Offerte\" per importarle di nuovo.");

} // namespace

void registerWindows(Session &session)
{
    WindowRegistry &windows = session.windows();
    windows.registerFactory(win::Main, [&session] {
        // An empty order left by a program that was stopped goes at start: no other window is open
        // yet, so none holds an order. So do the quantities typed before a catalogue import that
        // was stopped: they go back on their articles before a list shows them.
        return new Main(session, {&dispatcher::disponibile, &dispatcher::acquisizione}, [](Session &s) {
            QStringList aperte = s.windows().openNames();
            aperte.removeAll(win::Main);
            if (aperte.isEmpty())
                orders::eliminaOrdiniVuoti(s.dati);
            if (const QString quantita = riportaQuantitaSospese(s); !quantita.isEmpty())
                s.messages().inform(quantita, msg::Icon::Exclamation);
            if (offers::offerteRimasteTolte(s.dati))
                s.messages().inform(offerteTolte, msg::Icon::Exclamation);
        });
    });
    windows.registerFactory(win::back01, [&session] { return new back01(session); });
    registerOrd02(windows, session);
    registerListWindows(windows, session);
    registerArchiveWindows(windows, session);
    terminals::registerWindows(windows, session);
    terminals::registerExchangeWindows(windows, session);
    terminals::telxon::registerWindows(windows, session);
    sending::registerWindows(windows, session);
    registerDownloadWindows(windows, session);
    registerSpreadsheetWindows(windows, session);
    registerCatalogueTools(windows, session);
    // Shop record, delivery sites and the price list.
    registerShopWindows(windows, session);
    registerPriceListWindows(windows, session);
    registerPromotionWindows(windows, session);
    // Price-list and inventory printing, price changes and supplier invoices.
    printing::registerWindows(windows, session);
    invoices::registerWindows(windows, session);
}

} // namespace app
