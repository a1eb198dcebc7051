// Deep copies of Qt containers that hold QObject values (HardwareDetail,
// VotingDetail, VotingOption). Qt containers share their elements between
// copies; the records that carry such values across threads copy them element
// by element instead, so that every copy's objects belong to the thread that
// made the copy.
#pragma once

#include <QMap>
#include <QVector>

template <class T>
T DeepCopyValues(const T& value);
template <class T>
QVector<T> DeepCopyValues(const QVector<T>& values);
template <class K, class T>
QMap<K, T> DeepCopyValues(const QMap<K, T>& values);

template <class T>
QVector<T> DeepCopyValues(const QVector<T>& values) {
    QVector<T> copy;
    copy.reserve(values.size());
    for (const T& value : values) copy.append(value);
    return copy;
}

template <class K, class T>
QMap<K, T> DeepCopyValues(const QMap<K, T>& values) {
    QMap<K, T> copy;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        copy.insert(it.key(), DeepCopyValues(it.value()));
    return copy;
}

// A single value: its copy constructor.
template <class T>
T DeepCopyValues(const T& value) {
    return value;
}
