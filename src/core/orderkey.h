#pragma once

#include <QHashFunctions>
#include <QtGlobal>

// The key of an order: its year and number.
struct OrderKey
{
    qint32 anno = 0;
    qint32 numero = 0;
    bool operator==(const OrderKey &) const = default;
};

inline size_t qHash(const OrderKey &k, size_t seed = 0)
{
    return ::qHashMulti(seed, k.anno, k.numero);
}

// What a writer of orders changed, as the order store notes it and the hand-over announces it.
enum class OrderChange
{
    Lines = 1, // lines added, rewritten or deleted
    Written,   // written whole, or its header changed (marked as sent)
    Deleted,   // deleted with its lines
};
