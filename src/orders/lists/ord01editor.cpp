#include "orders/lists/ord01editor.h"

#include "core/session.h"
#include "orders/editor/ord02.h"
#include "orders/editor/ordermodel.h"

#include <QMetaObject>

namespace orders::editore {

namespace {
const QString nomeEditore = QStringLiteral("ord02");
}

void aggiorna(Session &session)
{
    auto *editor = session.windows().find<ord02>(nomeEditore);
    if (!editor) {
        // Nobody shows the order: the totals are still stored in the header.
        orders::caltot(session);
        return;
    }
    // An editor that can re-read its page from prima_riga does the whole refresh itself.
    if (editor->metaObject()->indexOfMethod("aggiornaRighe()") >= 0) {
        QMetaObject::invokeMethod(editor, "aggiornaRighe", Qt::DirectConnection);
        return;
    }
    editor->caltot();
    editor->vedo();
}

void ripristina(Session &session)
{
    if (auto *editor = session.windows().find<ord02>(nomeEditore))
        editor->ripristinaListino();
}

} // namespace orders::editore
