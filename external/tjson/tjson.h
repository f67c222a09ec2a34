// tjson: a JSON value that owns its children, typed lookups that never fail, lenient conversions
// between kinds, a strict parser with exact error reports and a compact or indented writer.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "kbase/dbg.h"
#include "kbase/ktypes.h"

namespace tjson {

enum EType : int32 {
    kNull = 0,
    kObject = 1,
    kArray = 2,
    kString = 3,
    kNumber = 4,
    kBool = 5,
};
// Kind of storage that has been destroyed; no valid value has it.
constexpr int32 kDestroyed = 6;

class Value;

// Parsed trees take their element and member storage from one arena per document instead of a
// heap block per container. Every container holds a reference on the arena through its
// allocator, so storage stays valid for as long as any part of the tree lives, wherever it was
// moved; copies of a subtree get plain heap storage. The arena is filled only while the parse
// runs; afterwards it is sealed and later growth of parsed containers uses the heap.
class NodeArena {
public:
    static NodeArena *Create();
    void AddRef() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Free();
    }
    void Seal() { m_bSealed = true; }
    bool Sealed() const { return m_bSealed; }
    // nBytes is at most PTRDIFF_MAX (checked by the allocator).
    void *Allocate(size_t nBytes)
    {
        nBytes = (nBytes + 15) & ~size_t(15);
        if (static_cast<size_t>(m_pEnd - m_pCur) < nBytes)
            return AllocateSlow(nBytes);
        void *p = m_pCur;
        m_pCur += nBytes;
        return p;
    }
    bool Owns(const void *p) const;

private:
    struct Block;
    NodeArena() = default;
    void *AllocateSlow(size_t nBytes);
    void Free();

    std::atomic<size_t> m_nRefs{ 1 };
    bool m_bSealed = false;
    char *m_pCur = nullptr;
    char *m_pEnd = nullptr;
    Block *m_pBlocks = nullptr;
    size_t m_nNextBlock = 64 * 1024;
};

template <typename T>
class NodeAllocator {
public:
    typedef T value_type;
    typedef std::true_type propagate_on_container_move_assignment;
    typedef std::true_type propagate_on_container_swap;
    typedef std::false_type propagate_on_container_copy_assignment;
    typedef std::false_type is_always_equal;

    NodeAllocator() noexcept = default;
    explicit NodeAllocator(NodeArena *pArena) noexcept : m_pArena(pArena)
    {
        if (m_pArena)
            m_pArena->AddRef();
    }
    NodeAllocator(const NodeAllocator &other) noexcept : NodeAllocator(other.m_pArena) {}
    template <typename U>
    NodeAllocator(const NodeAllocator<U> &other) noexcept : NodeAllocator(other.Arena())
    {
    }
    NodeAllocator &operator=(const NodeAllocator &other) noexcept
    {
        if (other.m_pArena)
            other.m_pArena->AddRef();
        if (m_pArena)
            m_pArena->Release();
        m_pArena = other.m_pArena;
        return *this;
    }
    ~NodeAllocator()
    {
        if (m_pArena)
            m_pArena->Release();
    }

    T *allocate(size_t n)
    {
        if (n > static_cast<size_t>(PTRDIFF_MAX) / sizeof(T))
            throw std::bad_array_new_length();
        if (m_pArena && !m_pArena->Sealed())
            return static_cast<T *>(m_pArena->Allocate(n * sizeof(T)));
        return static_cast<T *>(::operator new(n * sizeof(T)));
    }
    void deallocate(T *p, size_t) noexcept
    {
        // Arena storage goes when the arena does.
        if (!m_pArena || !m_pArena->Owns(p))
            ::operator delete(p);
    }
    // Copies of a tree are independent of the arena.
    NodeAllocator select_on_container_copy_construction() const { return NodeAllocator(); }
    NodeArena *Arena() const { return m_pArena; }
    friend bool operator==(const NodeAllocator &a, const NodeAllocator &b) { return a.m_pArena == b.m_pArena; }
    friend bool operator!=(const NodeAllocator &a, const NodeAllocator &b) { return a.m_pArena != b.m_pArena; }

private:
    NodeArena *m_pArena = nullptr;
};

// Keys compare as C strings: a key with an embedded zero byte compares as its part before it.
// Object keys are short: an inline byte loop beats a library call.
inline int CompareKeys(const std::string &a, const std::string &b)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(a.c_str());
    const unsigned char *q = reinterpret_cast<const unsigned char *>(b.c_str());
    while (*p && *p == *q) {
        ++p;
        ++q;
    }
    return int(*p) - int(*q);
}

// Members of an object, held in ascending strcmp order of their keys; keys are unique.
class Object {
public:
    typedef std::pair<std::string, Value> Member;
    typedef std::vector<Member, NodeAllocator<Member>> Members_t;
    typedef Members_t::iterator iterator;
    typedef Members_t::const_iterator const_iterator;

    Object();
    Object(const Object &other);
    Object(Object &&other) noexcept;
    Object &operator=(const Object &other);
    Object &operator=(Object &&other) noexcept;
    ~Object();

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    size_t size() const;
    bool empty() const;
    void clear();

    const_iterator find(const std::string &key) const;
    iterator find(const std::string &key);
    // The member's value, inserted as null when the key is absent.
    Value &operator[](const std::string &key);
    // Stores the value under the key, replacing the value of a key that is present.
    void insert_or_assign(const std::string &key, Value value);
    bool erase(const std::string &key);

private:
    friend class Parser;
    explicit Object(const NodeAllocator<Member> &alloc);
    size_t LowerBound(const std::string &key) const;

    std::vector<Member, NodeAllocator<Member>> m_Members;
};

typedef std::vector<Value, NodeAllocator<Value>> Array;

struct ParseContext {
    uint8 allow_trailing_comma = 0;
    uint8 allow_comments = 0;
    int32 max_depth = 25;
    std::string error;
    int32 error_line = 0;
    int32 error_offset = 0;
};

// Iterates over the elements of an array that have one kind, skipping the others.
template <int32 kKind>
class TypedArrayIterator;

class Value {
public:
    Value() : _type(kNull) {}
    explicit Value(const char *pszText) : _type(kString) { new (&_string) std::string(pszText); }
    explicit Value(const std::string &s) : _type(kString) { new (&_string) std::string(s); }
    explicit Value(std::string &&s) : _type(kString) { new (&_string) std::string(std::move(s)); }
    explicit Value(const Object &o) : _type(kObject) { new (&_object) Object(o); }
    explicit Value(Object &&o) : _type(kObject) { new (&_object) Object(std::move(o)); o.clear(); }
    explicit Value(const Array &a) : _type(kArray) { new (&_array) Array(a); }
    explicit Value(Array &&a) : _type(kArray) { new (&_array) Array(std::move(a)); a.clear(); }
    Value(const Value &other) : _type(kNull) { CopyConstruct(other); }
    Value(Value &&other) noexcept : _type(kNull) { MoveConstruct(other); }
    ~Value();

    // Becomes a value of that kind with empty storage (a number 0.0, a bool false).
    void InitType(int32 kind);

    Value &operator=(const Value &other);
    Value &operator=(Value &&other) noexcept;
    Value &operator=(const char *pszText);
    Value &operator=(const std::string &s);
    Value &operator=(std::string &&s);
    Value &operator=(const Object &o);
    Value &operator=(Object &&o);
    Value &operator=(const Array &a);
    Value &operator=(Array &&a);
    void SetEmptyObject();
    void SetEmptyArray();
    void SetUint64String(uint64 n);

    // Lookups: a pointer into this value, or null.
    const Value *FindMember(const char *pszKey) const;
    const Value *FindMember(const std::string &key) const;
    const Value *FindMemberOfType(const char *pszKey, int32 kind) const;
    const Value *FindMemberOfType(const std::string &key, int32 kind) const;
    const Value *FindArrayItem(uint64 index, int32 kind) const;

    // Shared stand-ins for missing items; never modify them.
    static const Value *GetDummyNull();
    static const Value *GetDummyEmptyObject();
    static const Value *GetDummyEmptyArray();

    // Kind tests and direct access.
    int32 Type() const { return _type; }
    bool IsNull() const { return _type == kNull; }
    size_t ObjectSize() const { Assert(_type == kObject); return _type == kObject ? _object.size() : 0; }
    size_t ArraySize() const { Assert(_type == kArray); return _type == kArray ? _array.size() : 0; }
    const Object &Members() const;
    Object &Members();
    const Array &Elements() const;
    Array &Elements();
    const Value &operator[](size_t i) const;
    const std::string &String() const;
    std::string &String();
    double Number() const { Assert(_type == kNumber); return _type == kNumber ? _double : 0.0; }
    double &Number() { Assert(_type == kNumber); if (_type != kNumber) InitType(kNumber); return _double; }
    bool Bool() const { Assert(_type == kBool); return _type == kBool && _bool; }
    bool &Bool() { Assert(_type == kBool); if (_type != kBool) InitType(kBool); return _bool; }

    template <int32 kKind>
    struct TypedRange {
        const Value *m_pArray;
        TypedArrayIterator<kKind> begin() const;
        TypedArrayIterator<kKind> end() const;
    };
    // The elements of this array that have the kind kKind (nothing when this is not an array).
    template <int32 kKind>
    TypedRange<kKind> ElementsOfType() const { return TypedRange<kKind>{ this }; }

    // Conversions: 0 when converted (output written), 1 when not (output untouched).
    int ToString(std::string &out) const;
    int ToBool(bool &out) const;
    int ToDouble(double &out) const;
    int ToInt(int32 &out) const;
    int ToUint64(uint64 &out) const;

    // Parses [begin, end). On failure the value becomes null and the context holds the error.
    bool Parse(const char *begin, const char *end, ParseContext *pContext = nullptr);
    bool ParseOfType(const char *begin, const char *end, ParseContext *pContext, int32 kind, const char *pszKindName);
    // On any failure the value becomes an empty object.
    bool ParseObject(const char *begin, const char *end, ParseContext *pContext = nullptr);

    // Null or empty indent gives compact output.
    std::string WriteJSON(const char *pszIndent = nullptr) const;

private:
    friend class Parser;
    friend class Writer;
    void Destroy();
    void CopyConstruct(const Value &other);
    void MoveConstruct(Value &other);
    template <typename T>
    Value &TakeOver(T &src, int32 kind, T Value::*pMember);

    int32 _type;
    union {
        Object _object;
        Array _array;
        std::string _string;
        double _double;
        bool _bool;
    };
};

// Object members need the complete Value.
inline Object::Object() = default;
inline Object::Object(const NodeAllocator<Member> &alloc) : m_Members(alloc) {}
inline Object::Object(const Object &other) = default;
inline Object::Object(Object &&other) noexcept = default;
inline Object &Object::operator=(const Object &other) = default;
inline Object &Object::operator=(Object &&other) noexcept = default;
inline Object::~Object() = default;
inline Object::iterator Object::begin() { return m_Members.begin(); }
inline Object::iterator Object::end() { return m_Members.end(); }
inline Object::const_iterator Object::begin() const { return m_Members.begin(); }
inline Object::const_iterator Object::end() const { return m_Members.end(); }
inline size_t Object::size() const { return m_Members.size(); }
inline bool Object::empty() const { return m_Members.empty(); }
inline void Object::clear() { m_Members.clear(); }

// Destruction and moves run for every node of a parsed tree; inline so scalars cost nothing.
inline Value::~Value() { Destroy(); }

inline void Value::Destroy()
{
    switch (_type) {
    case kObject: _object.~Object(); break;
    case kArray: _array.~Array(); break;
    case kString: _string.~basic_string(); break;
    default: break;
    }
    _type = kDestroyed;
}

inline void Value::MoveConstruct(Value &other)
{
    switch (other._type) {
    case kObject: new (&_object) Object(std::move(other._object)); other._object.clear(); break;
    case kArray: new (&_array) Array(std::move(other._array)); other._array.clear(); break;
    case kString: new (&_string) std::string(std::move(other._string)); other._string.clear(); break;
    case kNumber: _double = other._double; break;
    case kBool: _bool = other._bool; break;
    case kNull: break;
    default: Assert(false); _type = kNull; return;
    }
    _type = other._type;
}

template <int32 kKind>
class TypedArrayIterator {
public:
    TypedArrayIterator(const Value *cur, const Value *end) : cur_ptr(cur), end_ptr(end) { SkipOthers(); }
    const Value *end() const { return end_ptr; }
    TypedArrayIterator &operator++()
    {
        Assert(this->cur_ptr < this->end());
        if (cur_ptr < end_ptr) {
            ++cur_ptr;
            SkipOthers();
        }
        return *this;
    }
    bool operator==(const TypedArrayIterator &x) const
    {
        Assert(this->cur_ptr <= this->end() && x.cur_ptr <= this->end());
        return cur_ptr == x.cur_ptr;
    }
    bool operator!=(const TypedArrayIterator &x) const { return !(*this == x); }
    decltype(auto) operator*() const
    {
        if constexpr (kKind == kString)
            return cur_ptr->String();
        else if constexpr (kKind == kObject)
            return cur_ptr->Members();
        else if constexpr (kKind == kArray)
            return cur_ptr->Elements();
        else if constexpr (kKind == kNumber)
            return cur_ptr->Number();
        else if constexpr (kKind == kBool)
            return cur_ptr->Bool();
        else
            return *cur_ptr;
    }
    const Value *Get() const { return cur_ptr; }

private:
    void SkipOthers()
    {
        while (cur_ptr < end_ptr && cur_ptr->Type() != kKind)
            ++cur_ptr;
    }
    const Value *cur_ptr;
    const Value *end_ptr;
};

template <int32 kKind>
TypedArrayIterator<kKind> Value::TypedRange<kKind>::begin() const
{
    if (m_pArray->Type() != kArray)
        return TypedArrayIterator<kKind>(nullptr, nullptr);
    const Array &a = m_pArray->Elements();
    return TypedArrayIterator<kKind>(a.data(), a.data() + a.size());
}

template <int32 kKind>
TypedArrayIterator<kKind> Value::TypedRange<kKind>::end() const
{
    if (m_pArray->Type() != kArray)
        return TypedArrayIterator<kKind>(nullptr, nullptr);
    const Array &a = m_pArray->Elements();
    return TypedArrayIterator<kKind>(a.data() + a.size(), a.data() + a.size());
}

} // namespace tjson
