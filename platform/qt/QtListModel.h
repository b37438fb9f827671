// SPDX-License-Identifier: MIT
// The strings of a list box, for a list view: appended in one insertion, so a long list fills quickly, and kept as
// their UTF-8 one after another, each made a QString only when the view asks for its row.
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class QtListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void Clear();
    void Append(const std::vector<std::string_view>& strings);
    int Count() const { return static_cast<int>(m_ends.size()); }

private:
    std::string m_text;
    // Where each string ends in m_text; it starts where the one before ends.
    std::vector<size_t> m_ends;
};

} // namespace Platform
