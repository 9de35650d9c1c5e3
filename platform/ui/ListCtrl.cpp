/*
 * Implements a list control on Qt item views: a QTreeView for the report layout or a QListView for
 * the icon and list layouts, each backed by a QStandardItemModel whose rows are items and whose
 * columns are sub-items. Column 0 of each row carries the item's data value and image index in
 * custom roles. Per-view settings (image lists, extended style, a quiet flag) live in a ListState
 * reached through a view property, created in CreateFromTemplate and deleted when the view is
 * destroyed. Qt signals and key presses become parent notifications such as LVN_ITEMCHANGED,
 * NM_CLICK and LVN_KEYDOWN. Most methods look the view and model up on each call and return a
 * failure value when either is missing.
 */
#include "platform/ui/ListCtrl.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>

#include "platform/ui/LabelEditDelegate.h"

using namespace leaf::ui;

namespace {

// The image index and the data value are stored on the column-0 cell under these roles.
// Qt::UserRole + 2 on header items holds the column alignment, which new cells copy.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole;
// Modifiers of the latest key press seen by ListKeyFilter. GetKeyState merges them with Qt's live
// modifiers.
Qt::KeyboardModifiers g_keyModifiers;

// Per-view state kept on the view.
struct ListState {
    // normal serves icon mode and small every other layout; ApplyImage falls back to the other one
    // when the preferred one is unset.
    CImageList* normal = nullptr;
    CImageList* small = nullptr;
    DWORD extendedStyle = 0;
    bool quiet = false;   // while items are reordered
};

// Precondition: the view was built by CreateFromTemplate, which stores this pointer in the
// "leafListState" property and frees it when the view is destroyed.
ListState& State(QAbstractItemView* view) {
    return *reinterpret_cast<ListState*>(view->property("leafListState").value<quintptr>());
}

// Sends LVN_KEYDOWN for keys pressed in the view.
class ListKeyFilter : public QObject {
public:
    using QObject::QObject;
    // Returns true, which consumes the key so the view does not handle it, only when the parent
    // answers LVN_KEYDOWN with a nonzero value. Other events and keys with no mapped virtual key
    // pass through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        if (!view) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // This is recorded before the mapping check, so the modifiers of unmapped keys are noted
        // too.
        NoteKeyModifiers(key->modifiers());
        NMLVKEYDOWN down;
        down.wVKey = VirtualKeyFromQt(key->key());
        if (!down.wVKey) return false;
        return NotifyParent(view, &down.hdr, LVN_KEYDOWN) != 0;
    }
};

// Empties the model row by row, handing each row's items to rows; appending them back gives them
// to the model again.
void TakeAll(QStandardItemModel* model, std::vector<QList<QStandardItem*>>& rows) {
    rows.clear();
    while (model->rowCount() > 0) rows.push_back(model->takeRow(0));
}

}  // namespace


// Only Shift, Control and Alt are reported, and any other key reads as up. A pressed key sets only
// the top bit of the SHORT, with no toggle bit.
SHORT GetKeyState(int virtualKey) {
    // The two sources are ORed, so a modifier counts as down if the last noted key press had it or
    // Qt reports it now.
    Qt::KeyboardModifiers modifiers = g_keyModifiers | QGuiApplication::keyboardModifiers();
    bool down = (virtualKey == VK_SHIFT && (modifiers & Qt::ShiftModifier)) ||
                (virtualKey == VK_CONTROL && (modifiers & Qt::ControlModifier)) ||
                (virtualKey == VK_MENU && (modifiers & Qt::AltModifier));
    return down ? static_cast<SHORT>(0x8000) : 0;
}

namespace leaf::ui {

// Letters, digits and F1–F24 map by offset within their consecutive Qt ranges. For example,
// Qt::Key_C gives 'A' + 2 = 'C'. Unlisted keys give 0, which ListKeyFilter treats as no key.
WORD VirtualKeyFromQt(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WORD>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<WORD>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Left: return 0x25;
        case Qt::Key_Right: return 0x27;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Home: return 0x24;
        case Qt::Key_End: return 0x23;
        case Qt::Key_Space: return 0x20;
        case Qt::Key_Tab: return 0x09;
        case Qt::Key_Backspace: return 0x08;
        default: return 0;
    }
}

void NoteKeyModifiers(Qt::KeyboardModifiers modifiers) { g_keyModifiers = modifiers; }

}  // namespace leaf::ui

// Null when no widget is attached or the widget is not an item view.
QAbstractItemView* CListCtrl::View() const { return qobject_cast<QAbstractItemView*>(GetWidget()); }

QStandardItemModel* CListCtrl::Model() const {
    QAbstractItemView* view = View();
    return view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
}

// The column is clamped to the current count, so 50 on a two-column model appends at 2, and a
// negative column fails with -1. The alignment is also kept on the header item so InsertItem can
// copy it into new cells. The width applies only to tree views, and a negative width keeps the
// default. The last argument is ignored.
int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int) {
    QStandardItemModel* model = Model();
    if (!model || column < 0) return -1;
    column = std::min(column, model->columnCount());
    model->insertColumn(column);
    auto* header = new QStandardItem(QString::fromUtf8(heading ? heading : ""));
    Qt::Alignment alignment = format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    header->setTextAlignment(alignment | Qt::AlignVCenter);
    header->setData(static_cast<int>(alignment), Qt::UserRole + 2);
    model->setHorizontalHeaderItem(column, header);
    if (auto* tree = qobject_cast<QTreeView*>(View()); tree && width >= 0) tree->setColumnWidth(column, width);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column) {
    QStandardItemModel* model = Model();
    if (!model || column < 0 || column >= model->columnCount()) return FALSE;
    return model->removeColumn(column);
}

int CListCtrl::GetColumnCount() const { return Model() ? Model()->columnCount() : 0; }

int CListCtrl::GetColumnWidth(int column) const {
    auto* tree = qobject_cast<QTreeView*>(View());
    return tree ? tree->columnWidth(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    auto* tree = qobject_cast<QTreeView*>(View());
    if (!tree || column < 0 || column >= GetColumnCount()) return FALSE;
    tree->setColumnWidth(column, width);
    return TRUE;
}

// Each column only grows, never shrinks, to the larger of its content and header hints.
// Last-section stretching is turned off first so the widths stay as set.
void CListCtrl::GrowColumnsToTexts() {
    auto* tree = qobject_cast<QTreeView*>(View());
    if (!tree) return;
    tree->header()->setStretchLastSection(false);
    for (int column = 0; column < GetColumnCount(); ++column) {
        const int needed = std::max(View()->sizeHintForColumn(column), tree->header()->sectionSizeHint(column));
        if (tree->columnWidth(column) < needed) tree->setColumnWidth(column, needed);
    }
}

CString CListCtrl::GetColumnHeading(int column) const {
    QStandardItemModel* model = Model();
    if (!model || !model->horizontalHeaderItem(column)) return {};
    return CString(model->horizontalHeaderItem(column)->text().toStdString());
}

// Builds an LVITEM so both overloads share one path. The image is set only when image is
// nonnegative, so -1 leaves the new item with no image.
int CListCtrl::InsertItem(int index, const char* text, int image) {
    LVITEM item;
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    item.iItem = index;
    item.pszText = const_cast<char*>(text ? text : "");
    item.iImage = image;
    return InsertItem(&item);
}

// Inserts a full row of uneditable cells, one per column (at least one when there are no columns),
// each aligned like its header, then applies the record through SetItem. An index past the end
// appends: with 3 rows, iItem 10 inserts at 3 and returns 3. Only the first cell may be editable,
// following the leafEditLabels property. It starts with image -1 and data 0.
int CListCtrl::InsertItem(const LVITEM* item) {
    QStandardItemModel* model = Model();
    if (!model || !item || item->iItem < 0) return -1;
    int row = std::min(item->iItem, model->rowCount());
    QList<QStandardItem*> cells;
    int columns = std::max(1, model->columnCount());
    for (int c = 0; c < columns; ++c) {
        auto* cell = new QStandardItem;
        cell->setEditable(false);
        if (QStandardItem* header = model->horizontalHeaderItem(c))
            cell->setTextAlignment(Qt::Alignment(header->data(Qt::UserRole + 2).toInt()) | Qt::AlignVCenter);
        cells << cell;
    }
    cells[0]->setEditable(GetWidget()->property("leafEditLabels").toBool());
    cells[0]->setData(-1, kImageRole);
    cells[0]->setData(QVariant::fromValue<qlonglong>(0), kDataRole);
    model->insertRow(row, cells);
    // iSubItem is forced to 0 so text, data, image and state all land on the new first cell.
    LVITEM rest = *item;
    rest.iItem = row;
    rest.iSubItem = 0;
    SetItem(&rest);
    return row;
}

// Fails for a row or sub-item out of range, or for a cell the model lacks. Text can go to any
// cell, but data, image and state are applied only for sub-item 0, where their roles live.
BOOL CListCtrl::SetItem(const LVITEM* item) {
    QStandardItemModel* model = Model();
    if (!model || !item || item->iItem < 0 || item->iItem >= model->rowCount()) return FALSE;
    if (item->iSubItem < 0 || item->iSubItem >= std::max(1, model->columnCount())) return FALSE;
    QStandardItem* cell = model->item(item->iItem, item->iSubItem);
    if (!cell) return FALSE;
    if (item->mask & LVIF_TEXT) cell->setText(QString::fromUtf8(item->pszText ? item->pszText : ""));
    if (item->iSubItem == 0) {
        if (item->mask & LVIF_PARAM) cell->setData(QVariant::fromValue<qlonglong>(item->lParam), kDataRole);
        if (item->mask & LVIF_IMAGE) {
            cell->setData(item->iImage, kImageRole);
            // The icon is rebuilt from the current image list at once, so a changed index shows
            // immediately.
            ApplyImage(item->iItem);
        }
        if (item->mask & LVIF_STATE) SetItemState(item->iItem, item->state, item->stateMask);
    }
    return TRUE;
}

// Icon mode on a list view prefers the normal list, and every other layout prefers the small one.
// If the preferred list is unset the other is used, and with neither the icon is cleared.
void CListCtrl::ApplyImage(int item) {
    QStandardItemModel* model = Model();
    QStandardItem* cell = model ? model->item(item, 0) : nullptr;
    if (!cell) return;
    ListState& state = State(View());
    CImageList* list = qobject_cast<QListView*>(View()) && qobject_cast<QListView*>(View())->viewMode() == QListView::IconMode
                           ? state.normal
                           : state.small;
    if (!list) list = state.normal ? state.normal : state.small;
    cell->setIcon(list ? list->GetIcon(cell->data(kImageRole).toInt()) : QIcon());
}

BOOL CListCtrl::DeleteItem(int index) {
    QStandardItemModel* model = Model();
    if (!model || index < 0 || index >= model->rowCount()) return FALSE;
    return model->removeRow(index);
}

BOOL CListCtrl::DeleteAllItems() {
    QStandardItemModel* model = Model();
    if (!model) return FALSE;
    // Columns and headers stay; only the rows are removed.
    model->removeRows(0, model->rowCount());
    return TRUE;
}

int CListCtrl::GetItemCount() const { return Model() ? Model()->rowCount() : 0; }

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
    LVITEM record;
    record.mask = LVIF_TEXT;
    record.iItem = item;
    record.iSubItem = subItem;
    record.pszText = const_cast<char*>(text ? text : "");
    return SetItem(&record);
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    QStandardItemModel* model = Model();
    QStandardItem* cell = model ? model->item(item, subItem) : nullptr;
    return cell ? CString(cell->text().toStdString()) : CString();
}

BOOL CListCtrl::SetItemData(int item, LPARAM data) {
    LVITEM record;
    record.mask = LVIF_PARAM;
    record.iItem = item;
    record.lParam = data;
    return SetItem(&record);
}

LPARAM CListCtrl::GetItemData(int item) const {
    QStandardItemModel* model = Model();
    QStandardItem* cell = model ? model->item(item, 0) : nullptr;
    return cell ? static_cast<LPARAM>(cell->data(kDataRole).toLongLong()) : 0;
}

int CListCtrl::GetItemImage(int item) const {
    QStandardItemModel* model = Model();
    QStandardItem* cell = model ? model->item(item, 0) : nullptr;
    return cell ? cell->data(kImageRole).toInt() : -1;
}

// A linear search that returns the first row whose data equals data, or -1. Later rows with the
// same value are never found.
int CListCtrl::FindItemData(LPARAM data) const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemData(i) == data) return i;
    return -1;
}

// Any negative item applies the change to every row; for example, state 0 with mask LVIS_SELECTED
// deselects all. Selection works on whole rows. Focus can only be moved onto a row, because a
// clear LVIS_FOCUSED bit changes nothing. On an empty model, -1 loops over no rows and returns
// TRUE.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    QAbstractItemView* view = View();
    QStandardItemModel* model = Model();
    if (!view || !model || item >= model->rowCount()) return FALSE;
    int first = item < 0 ? 0 : item, last = item < 0 ? model->rowCount() - 1 : item;
    for (int row = first; row <= last; ++row) {
        QModelIndex index = model->index(row, 0);
        if (mask & LVIS_SELECTED)
            view->selectionModel()->select(index, ((state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                      QItemSelectionModel::Rows);
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

// Only LVIS_SELECTED and LVIS_FOCUSED are derived, then cut down to mask. A row out of range gives
// 0.
UINT CListCtrl::GetItemState(int item, UINT mask) const {
    QAbstractItemView* view = View();
    QStandardItemModel* model = Model();
    if (!view || !model || item < 0 || item >= model->rowCount()) return 0;
    UINT state = 0;
    QModelIndex index = model->index(item, 0);
    if (view->selectionModel()->isRowSelected(item, QModelIndex())) state |= LVIS_SELECTED;
    if (view->selectionModel()->currentIndex().row() == item && view->selectionModel()->currentIndex().isValid())
        state |= LVIS_FOCUSED;
    (void)index;
    return state & mask;
}

// Searches forward from the row after start, so -1 begins at row 0. LVNI_ALL takes the next row.
// Otherwise every requested bit must be set: LVNI_SELECTED | LVNI_FOCUSED needs a row that is both
// selected and focused. Flags with neither bit build a want of 0, which matches any row.
int CListCtrl::GetNextItem(int start, UINT flags) const {
    int count = GetItemCount();
    for (int row = std::max(start + 1, 0); row < count; ++row) {
        if (flags == LVNI_ALL) return row;
        UINT want = ((flags & LVNI_SELECTED) ? LVIS_SELECTED : 0) | ((flags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0);
        if (GetItemState(row, want) == want) return row;
    }
    return -1;
}

// Counts rows whose every column is selected. With whole-row selection this equals the number of
// selected items.
UINT CListCtrl::GetSelectedCount() const {
    QAbstractItemView* view = View();
    return view ? static_cast<UINT>(view->selectionModel()->selectedRows().size()) : 0;
}

// The second argument is ignored; the view scrolls just enough to show the row's first cell.
BOOL CListCtrl::EnsureVisible(int item, BOOL) {
    QStandardItemModel* model = Model();
    if (!model || item < 0 || item >= model->rowCount()) return FALSE;
    View()->scrollTo(model->index(item, 0));
    return TRUE;
}

// Sets focus and the current row before asking the view to edit the first cell. Returns the
// delegate's current editor, or null when the view's delegate is not a LabelEditDelegate.
QWidget* CListCtrl::EditLabel(int item) {
    QAbstractItemView* view = View();
    QStandardItemModel* model = Model();
    if (!view || !model || item < 0 || item >= model->rowCount()) return nullptr;
    QModelIndex index = model->index(item, 0);
    view->setFocus();
    view->setCurrentIndex(index);
    view->edit(index);
    auto* delegate = dynamic_cast<LabelEditDelegate*>(view->itemDelegate());
    return delegate ? delegate->CurrentEditor() : nullptr;
}

// Hands keep to the delegate's Finish; without a LabelEditDelegate nothing happens.
void CListCtrl::EndLabelEdit(BOOL keep) {
    QAbstractItemView* view = View();
    if (auto* delegate = view ? dynamic_cast<LabelEditDelegate*>(view->itemDelegate()) : nullptr) delegate->Finish(keep);
}

// Rows are ordered by compare applied to their data values, where a negative result puts the first
// row before the second. Equal rows keep their order because the sort is stable. Rows are taken
// out and appended back, so the same items survive and selection and focus can be restored from
// saved item pointers. quiet stops the selectionChanged handler from sending LVN_ITEMCHANGED for
// the removal and the restore.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM data) {
    QAbstractItemView* view = View();
    QStandardItemModel* model = Model();
    if (!view || !model || !compare) return FALSE;
    ListState& state = State(view);
    // Selection and focus follow their items.
    std::vector<QStandardItem*> selected;
    // Items are saved rather than row numbers, because the numbers change with the sort.
    QStandardItem* focused = model->itemFromIndex(view->selectionModel()->currentIndex().siblingAtColumn(0));
    for (const QModelIndex& index : view->selectionModel()->selectedRows()) selected.push_back(model->item(index.row(), 0));
    state.quiet = true;
    std::vector<QList<QStandardItem*>> rows;
    TakeAll(model, rows);
    std::stable_sort(rows.begin(), rows.end(), [&](const QList<QStandardItem*>& a, const QList<QStandardItem*>& b) {
        return compare(static_cast<LPARAM>(a[0]->data(kDataRole).toLongLong()),
                       static_cast<LPARAM>(b[0]->data(kDataRole).toLongLong()), data) < 0;
    });
    for (auto& row : rows) model->appendRow(row);
    // Cleared first so that only the saved items end up selected.
    view->selectionModel()->clearSelection();
    for (QStandardItem* item : selected)
        view->selectionModel()->select(item->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (focused) view->selectionModel()->setCurrentIndex(focused->index(), QItemSelectionModel::NoUpdate);
    state.quiet = false;
    return TRUE;
}

// Returns the list previously in the slot; any which other than LVSIL_NORMAL selects the small
// slot. The view's icon size follows the new list only when the list suits the view: a normal list
// on a list view, or a small list on a tree view. Every item's icon is then rebuilt.
CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
    QAbstractItemView* view = View();
    if (!view) return nullptr;
    ListState& state = State(view);
    CImageList*& slot = which == LVSIL_NORMAL ? state.normal : state.small;
    CImageList* previous = slot;
    slot = list;
    if (list && ((which == LVSIL_NORMAL) == (qobject_cast<QListView*>(view) != nullptr))) view->setIconSize(list->GetImageSize());
    for (int i = 0; i < GetItemCount(); ++i) ApplyImage(i);
    return previous;
}

CImageList* CListCtrl::GetImageList(int which) const {
    QAbstractItemView* view = View();
    if (!view) return nullptr;
    return which == LVSIL_NORMAL ? State(view).normal : State(view).small;
}

// Stores the style for later checks and returns the old one; only LVS_EX_ONECLICKACTIVATE is read
// in this file. Whatever the bits, rows stay selected whole.
DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    QAbstractItemView* view = View();
    if (!view) return 0;
    DWORD previous = State(view).extendedStyle;
    State(view).extendedStyle = style;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    return previous;
}

DWORD CListCtrl::GetExtendedStyle() const { return View() ? State(View()).extendedStyle : 0; }

// The icon, smallicon and list flags build a QListView; anything else builds a report-style
// QTreeView. Both get an empty model owned by the view. The ListState and the leafEditLabels
// property read by InsertItem are set here. Editing starts from the edit key or a click on a
// selected item, and only when labels are editable.
QWidget* CListCtrl::CreateFromTemplate(const ResourceNode& node) {
    QAbstractItemView* view = nullptr;
    bool icons = node.HasFlag("icon") || node.HasFlag("smallicon") || node.HasFlag("list");
    if (icons) {
        auto* list = new QListView;
        // Only the icon flag gives icon mode; smallicon and list both use list mode.
        list->setViewMode(node.HasFlag("icon") ? QListView::IconMode : QListView::ListMode);
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        list->setWordWrap(true);
        view = list;
    } else {
        auto* tree = new QTreeView;
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setItemsExpandable(false);
        tree->setAllColumnsShowFocus(true);
        tree->header()->setSectionsClickable(!node.HasFlag("nosortheader"));
        tree->header()->setStretchLastSection(false);
        view = tree;
    }
    auto* model = new QStandardItemModel(0, 0, view);
    view->setModel(model);
    auto* state = new ListState;
    view->setProperty("leafListState", QVariant::fromValue(reinterpret_cast<quintptr>(state)));
    QObject::connect(view, &QObject::destroyed, [state] { delete state; });
    bool editLabels = node.HasFlag("editlabels");
    view->setProperty("leafEditLabels", editLabels);
    view->setSelectionMode(node.HasFlag("singlesel") ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(editLabels ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                     : QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);

    // The first callback returns whether the parent answers LVN_BEGINLABELEDIT with a nonzero
    // value. The second sends LVN_ENDLABELEDIT with the new text. When text is null, pszText is
    // null and the result is false whatever the reply.
    view->setItemDelegate(new LabelEditDelegate(
        view,
        [view](const QModelIndex& index) {
            NMLVDISPINFO info;
            info.item.iItem = index.row();
            info.item.lParam = static_cast<LPARAM>(index.siblingAtColumn(0).data(kDataRole).toLongLong());
            return NotifyParent(view, &info.hdr, LVN_BEGINLABELEDIT) != 0;
        },
        [view](const QModelIndex& index, const QString* text) {
            NMLVDISPINFO info;
            // buffer lives until the notification returns, so pszText stays valid while the parent
            // reads it. cchTextMax counts the terminating NUL.
            std::string buffer = text ? text->toStdString() : std::string();
            info.item.mask = LVIF_TEXT;
            info.item.iItem = index.row();
            info.item.pszText = text ? buffer.data() : nullptr;
            info.item.cchTextMax = static_cast<int>(buffer.size() + 1);
            info.item.lParam = static_cast<LPARAM>(index.siblingAtColumn(0).data(kDataRole).toLongLong());
            return NotifyParent(view, &info.hdr, LVN_ENDLABELEDIT) != 0 && text;
        }));

    // Deselections are reported before selections, and nothing is sent while quiet is set.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [view](const QItemSelection& selected, const QItemSelection& deselected) {
                         if (State(view).quiet) return;
                         auto send = [view](const QItemSelection& rows, bool nowSelected) {
                             // indexes() lists one entry per cell, so seen limits each row to one
                             // notification.
                             QList<int> seen;
                             for (const QModelIndex& index : rows.indexes()) {
                                 if (seen.contains(index.row())) continue;
                                 seen << index.row();
                                 NMLISTVIEW change;
                                 change.iItem = index.row();
                                 change.uChanged = LVIF_STATE;
                                 change.uNewState = nowSelected ? LVIS_SELECTED : 0;
                                 change.uOldState = nowSelected ? 0 : LVIS_SELECTED;
                                 change.lParam = static_cast<LPARAM>(index.siblingAtColumn(0).data(kDataRole).toLongLong());
                                 NotifyParent(view, &change.hdr, LVN_ITEMCHANGED);
                             }
                         };
                         send(deselected, false);
                         send(selected, true);
                     });
    // NM_CLICK, NM_DBLCLK and NM_RCLICK carry -1 as the item when the click hit no row.
    auto sendClick = [view](UINT code, const QModelIndex& index) {
        NMLISTVIEW click;
        click.iItem = index.isValid() ? index.row() : -1;
        click.iSubItem = index.isValid() ? index.column() : 0;
        NotifyParent(view, &click.hdr, code);
    };
    QObject::connect(view, &QAbstractItemView::clicked, view, [view, sendClick](const QModelIndex& i) {
        sendClick(NM_CLICK, i);
        // With LVS_EX_ONECLICKACTIVATE a single click on an item activates it; otherwise the
        // double-click handler below does. Either way each activation is sent once.
        if (i.isValid() && (State(view).extendedStyle & LVS_EX_ONECLICKACTIVATE)) sendClick(LVN_ITEMACTIVATE, i);
    });
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, [view, sendClick](const QModelIndex& i) {
        sendClick(NM_DBLCLK, i);
        if (i.isValid() && !(State(view).extendedStyle & LVS_EX_ONECLICKACTIVATE)) sendClick(LVN_ITEMACTIVATE, i);
    });
    QObject::connect(view, &QWidget::customContextMenuRequested, view,
                     [view, sendClick](const QPoint& at) { sendClick(NM_RCLICK, view->indexAt(at)); });
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        // A header click gives LVN_COLUMNCLICK with item -1. Headers accept clicks unless the
        // template had the nosortheader flag.
        QObject::connect(tree->header(), &QHeaderView::sectionClicked, view, [view](int column) {
            NMLISTVIEW click;
            click.iItem = -1;
            click.iSubItem = column;
            NotifyParent(view, &click.hdr, LVN_COLUMNCLICK);
        });
    }
    // The filter is parented to the view and is deleted with it.
    view->installEventFilter(new ListKeyFilter(view));
    return view;
}

// Fails when the parent has no widget or this control already has one. The template carries report
// or icon plus an optional editlabels flag. Report is not among the flags CreateFromTemplate
// tests, so it yields a tree view. The view is then parented, given its id and attached.
BOOL CListCtrl::Create(bool report, bool editLabels, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget() || GetWidget()) return FALSE;
    ResourceNode node;
    node.kind = "listview";
    node.flags.push_back(report ? "report" : "icon");
    if (editLabels) node.flags.push_back("editlabels");
    QWidget* view = CreateFromTemplate(node);
    view->setParent(parent->GetWidget());
    SetControlId(view, static_cast<int>(id));
    AttachCreated(view);
    return TRUE;
}
