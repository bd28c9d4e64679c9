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
