#pragma once

#include <QObject>
#include <QString>

// What one window tells others without knowing them: the window that acts emits, the windows
// concerned connect; no window finds another by name. The current order has its own hand-over.
class WindowLinks : public QObject
{
    Q_OBJECT
signals:
    // The list that the editor's "Listino" opened closed: the editor takes the user back.
    void listinoChiuso();
    // The price list that the main window's "Listino" opened is in use or closed: the button shows
    // its caption again.
    void listinoPronto();
    // The barcode card closed; scritta: it saved or deleted, and the list of cards reads again.
    void schedaBarcodeChiusa();
    void schedaBarcodeScritta();
    // The article picker chose an article for the barcode card.
    void articoloScelto(qint32 codice, const QString &ean);
    // The catalogue was imported (articles, prices, barcodes, offers): the windows that show it
    // read it again.
    void catalogoCambiato();
    // The quantities typed on the catalogue's articles were taken into an order and cleared: the
    // windows that show them (the price list, the editor's article list) read them again.
    void quantitaOrdinate();
    // A quantity was typed on an article (articolo.colli) in one of the lists: the other shows it,
    // so that each confirms what the clerk sees.
    void quantitaDigitata(qint32 codart);
    // An inventory import opens its print on the period it read.
    void periodoInventario(const QString &anno, const QString &mese);
};
