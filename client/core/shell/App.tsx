// The app shell. It grows into the routed views; for now it shows the product name.
export function App() {
  return (
    <main>
      <h1>베리드래프트</h1>
      <p>한국형 건설 도면 마크업·협업 플랫폼</p>
    </main>
  );
}
