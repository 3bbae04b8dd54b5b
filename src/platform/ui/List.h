#pragma once

#include "platform/ui/Layout.h"
#include "platform/ui/ListItem.h"
#include "platform/ui/Scroller.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class List;
class ListItemRenderer;

// The rows of a list: a renderer per row that shows, placed by the list's
// vertical layout. Laid out virtually, renderers are made for the rows in
// view only and reused as the list scrolls; with variable item dimensions
// each row is measured when it first shows and the rows not yet seen are
// taken to be as high as the first.
class ListViewPort : public ViewPort {
public:
    ListViewPort() = default;

    LayoutResult layoutContent(const LayoutBounds& visible) override;
    void visibleAreaChanged(const QRectF& area) override;

    // The items changed: every row is measured and committed again.
    void resetItems();
    void refreshSelection();
    void refreshEnabled();
    void forEachRenderer(const std::function<void(ListItemRenderer&)>& fn) const;
    ListItemRenderer* rendererFor(int index) const;
    int rendererCount() const { return int(_active.size()); }
    void dispose() override;

private:
    std::shared_ptr<ListItemRenderer> obtain(int index);
    void commit(ListItemRenderer& r, int index);
    double measure(ListItemRenderer& r, bool typical = false);
    double heightOf(int index) const;
    // Shows the rows inside [top, top + height) of the content.
    void placeVisible(double top, double height);
    double contentHeight() const;

    friend class List;
    List* _owner = nullptr;
    std::map<int, std::shared_ptr<ListItemRenderer>> _active;
    std::vector<std::shared_ptr<ListItemRenderer>> _pool;
    std::vector<double> _heights; // measured heights; NaN: not measured yet
    static bool sameWidth(double a, double b);
    double _typicalHeight = -1;
    double _typicalWidth = 0;
    double _typicalAt = Control::NaN; // the row width the typical row was measured at
    double _itemWidth = 0;
    double _viewWidth = 0;
    double _viewHeight = 0;
    double _offset = 0; // alignment offset of a column shorter than the view
    bool _laidOut = false;
    double _scrollTop = 0;
};

// A scrolling list of data items drawn by item renderers (ListItemRenderer
// or a subclass from the renderer factory), placed by a vertical layout (by
// default virtual, items stretched to the list's width). The list is as
// high as its rows unless a height is set, at most its maximum height.
//
// Selection: selectedIndex (-1 for none); a tap on a row selects it.
// "change" is sent at every change of the selection, at once, also when it
// is cleared. Disabling the list disables every renderer.
class List : public Scroller {
public:
    static constexpr const char* EVENT_CHANGE = "change";

    using RendererFactory = std::function<std::shared_ptr<ListItemRenderer>()>;

    List();
    ~List() override;

    const std::vector<ListItem>& dataProvider() const { return _items; }
    void setDataProvider(std::vector<ListItem> items);
    int numItems() const { return int(_items.size()); }
    const ListItem* itemAt(int index) const;

    const std::shared_ptr<VerticalLayout>& layout() const { return _layout; }
    void setLayout(std::shared_ptr<VerticalLayout> layout);

    void setItemRendererFactory(RendererFactory factory);
    // The style name every renderer is made with (none by default).
    const std::string& customItemRendererStyleName() const { return _rendererStyleName; }
    void setCustomItemRendererStyleName(std::string name);
    // Runs on every new renderer before it is styled (settings of the list's
    // creator for its rows, such as the label field).
    void setItemRendererInitializer(std::function<void(ListItemRenderer&)> init);

    bool isSelectable() const { return _selectable; }
    void setIsSelectable(bool selectable);
    int selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int index);
    const ListItem* selectedItem() const { return itemAt(_selectedIndex); }
    void clearSelection() { setSelectedIndex(-1); }

    void setEnabled(bool enabled) override;

    // The renderer that shows an item now, or null.
    ListItemRenderer* rendererFor(int index) const { return _rows->rendererFor(index); }
    int rendererCount() const { return _rows->rendererCount(); }

    void dispose() override;

protected:
    void dragStarted() override;

private:
    friend class ListViewPort;
    friend class ListItemRenderer;
    std::shared_ptr<ListItemRenderer> makeRenderer();

    explicit List(std::shared_ptr<ListViewPort> rows);
    std::shared_ptr<ListViewPort> _rows;
    std::vector<ListItem> _items;
    std::shared_ptr<VerticalLayout> _layout;
    Listener _layoutListener;
    RendererFactory _factory;
    std::string _rendererStyleName;
    std::function<void(ListItemRenderer&)> _initializer;
    bool _selectable = true;
    int _selectedIndex = -1;
};

} // namespace platform::ui
