#pragma once

// CTagBalancer: makes the tags of a document nest properly. It visits every tag group in
// order and, within a group, every node in order, keeping a stack of open elements; it
// inserts the end tags that the source implied, removes end tags that close nothing,
// swaps or closes and reopens misnested elements. Elements still open at the end stay on
// the stack for the writer to close.
//
// A start tag of an element whose end tag may be left out closes the open element of its
// name first (a second <p>); a list item closes only the open item of its own list (the
// items of a nested list, or of a list inside a div, stand inside their outer item), and
// a definition term or description closes either. Elements of inline SVG and MathML are
// closed by the end of an enclosing element or by the start of an HTML element (their
// end tags were left out), never by the start of a sibling.
//
// Every step consumes a node, removes one, or closes an open element, and every lookup
// (the innermost element of a name, the innermost element that a block closes, the
// innermost open container and list item, the next end tag of a name in the current
// group) takes constant time, so the work is linear in the number of tags. Reopening an element after a misnested end tag is the one step that
// adds tags; it is limited by a budget, so hostile input cannot make the output grow
// without bound. Nothing recurses.

#include <deque>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "filters/html/converter/TagTree.h"

class CTagBalancer {
public:
    // reopenBudget: how many elements may be reopened after misnested end tags in all;
    // once it is spent, such elements are closed without being reopened.
    CTagBalancer(std::vector<CTagGroup>& groups, size_t reopenBudget);

    void Run();

    // The elements left open, outermost first.
    std::vector<const CTagNode*> OpenElements() const;

private:
    struct OpenElement;
    using Stack = std::list<OpenElement>;
    using StackPosition = Stack::iterator;
    using NodePosition = TagNodeList::iterator;
    using Index = std::list<StackPosition>;  // open elements of one kind, in stack order
    struct OpenElement {
        CTagNode* node;
        NodePosition position;        // in its group's list
        unsigned long long order;     // grows from the bottom of the stack to its top
        Index::iterator blockEntry;   // in m_closedByBlock, when it has that flag
        Index::iterator containerEntry;  // in m_containers, when it is a container
        Index::iterator itemEntry;    // in the index of its item kind, when it is a list item
    };

    void BalanceGroup(LONG groupIndex);
    void VisitStartTag(NodePosition& j);
    void VisitEndTag(NodePosition& j);

    // Node list edits of the current group, keeping the index of pending end tags.
    NodePosition InsertBefore(NodePosition j, std::unique_ptr<CTagNode> node);
    void InsertEndTagAfter(NodePosition j, std::unique_ptr<CTagNode> node);
    void Advance(NodePosition& j);
    void Remove(NodePosition& j);

    // The open element that the start of q closes first, when there is one.
    const OpenElement* OpenPeer(const CTagNode& q) const;
    static bool IsContainer(const CTagNode& node);
    Index* ItemIndex(const CTagNode& node);
    void Push(NodePosition j);
    void Pop();
    void MoveToTop(StackPosition element);

    static std::unique_ptr<CTagNode> EndTagCopy(const CTagNode& node);

    std::vector<CTagGroup>& m_groups;
    size_t m_reopenBudget;
    LONG m_currentGroup = -1;

    Stack m_stack;                                                     // bottom first
    std::unordered_map<std::string, std::vector<StackPosition>> m_openByName;
    unsigned long long m_nextOrder = 0;
    Index m_closedByBlock;   // open elements with kTagClosedByBlock
    Index m_containers;      // open blocks that hold list items: lists, divs, cells, the body...
    Index m_listItems;       // open li elements
    Index m_definitionItems; // open dd and dt elements
    std::unordered_map<std::string, std::deque<NodePosition>> m_pendingEnds;  // unvisited end tags of the current group
};
