// SPDX-License-Identifier: MIT
#include "platform/qt/QtListModel.h"

namespace Platform {

int QtListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant QtListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return m_strings[static_cast<size_t>(index.row())];
    return {};
}

Qt::ItemFlags QtListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void QtListModel::Clear()
{
    beginResetModel();
    m_strings.clear();
    endResetModel();
}

void QtListModel::Append(const std::vector<std::string_view>& strings)
{
    if (strings.empty())
        return;
    const int first = Count();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(strings.size()) - 1);
    m_strings.reserve(m_strings.size() + strings.size());
    for (std::string_view text : strings)
        m_strings.push_back(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    endInsertRows();
}

} // namespace Platform
