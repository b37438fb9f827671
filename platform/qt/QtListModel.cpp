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
    if (role != Qt::DisplayRole)
        return {};
    const auto row = static_cast<size_t>(index.row());
    const size_t start = row == 0 ? 0 : m_ends[row - 1];
    return QString::fromUtf8(m_text.data() + start, static_cast<qsizetype>(m_ends[row] - start));
}

Qt::ItemFlags QtListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void QtListModel::Clear()
{
    beginResetModel();
    m_text.clear();
    m_text.shrink_to_fit();
    m_ends.clear();
    m_ends.shrink_to_fit();
    endResetModel();
}

void QtListModel::Append(const std::vector<std::string_view>& strings)
{
    if (strings.empty())
        return;
    const int first = Count();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(strings.size()) - 1);
    size_t size = m_text.size();
    for (std::string_view text : strings)
        size += text.size();
    m_text.reserve(size);
    m_ends.reserve(m_ends.size() + strings.size());
    for (std::string_view text : strings) {
        m_text.append(text);
        m_ends.push_back(m_text.size());
    }
    endInsertRows();
}

} // namespace Platform
